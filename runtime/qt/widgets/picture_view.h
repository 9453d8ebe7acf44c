// A picture at its natural size or stretched to its rectangle; a press and
// release on it is a click.
#pragma once

#include "runtime/form_model.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

namespace veltrano::qt {

class PictureView final : public QWidget {
public:
    PictureView(const ControlDef &def, std::function<void()> onClick, QWidget *parent);

    const ControlDef &def() const { return def_; }
    // What a click on the picture does, for a press that comes another way.
    void press();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const ControlDef &def_;
    std::function<void()> onClick_;
    QPixmap picture_;
    QPixmap scaled_;  // the stretched picture at the current device pixel ratio
    bool pressed_ = false;
};

}  // namespace veltrano::qt
