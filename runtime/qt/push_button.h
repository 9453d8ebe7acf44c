// The standard push button, with a caption that wraps by the program's own
// rule and with Return and Enter pressing it as Space does.
#pragma once

#include "runtime/form_model.h"

#include <QPushButton>
#include <QStringList>

namespace veltrano::qt {

class PushButton final : public QPushButton {
public:
    PushButton(const ControlDef &def, QWidget *parent);

    const ControlDef &def() const { return def_; }
    // The caption as drawn, one entry per line.
    const QStringList &captionLines() const { return lines_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const ControlDef &def_;
    QStringList lines_;
};

}  // namespace veltrano::qt
