// An opaque, word-wrapping label drawn by the program's own wrap rule.
#pragma once

#include "runtime/form_model.h"
#include "runtime/text_layout.h"

#include <QLabel>

#include <vector>

namespace veltrano::qt {

// A QLabel only so that the caption is there for assistive technology; all
// drawing is ours, one drawText per laid-out line.
class LabelView final : public QLabel {
public:
    LabelView(const ControlDef &def, QWidget *parent);

    const std::vector<TextLine> &lines() const { return lines_; }
    double ascent() const { return ascent_; }
    double lineSpacing() const { return lineSpacing_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ControlDef &def_;
    std::vector<TextLine> lines_;
    double ascent_ = 0;
    double lineSpacing_ = 0;
};

}  // namespace veltrano::qt
