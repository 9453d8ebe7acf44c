// The standard push button, with a caption that wraps by the program's own
// rule, with Return and Enter pressing it as Space does, and with a focus
// mark of its own that shows whenever it holds the focus.
#pragma once

#include "runtime/form_model.h"

#include <QPushButton>
#include <QStringList>

class QPainter;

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
    void drawFocusRing(QPainter &p) const;

    const ControlDef &def_;
    QStringList lines_;
};

}  // namespace veltrano::qt
