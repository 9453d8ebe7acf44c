// The parameter source of the tests run once for each form of the catalogue,
// each case named after its form.
#pragma once

#include "no_events.h"

#include "forms/all_forms.h"
#include "runtime/form_model.h"
#include "runtime/qt/widgets/form_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltrano::testing_support {

inline auto everyForm()
{
    return testing::ValuesIn(catalogue().forms.begin(), catalogue().forms.end());
}

inline std::string formName(const testing::TestParamInfo<const FormDef *> &info)
{
    return std::string(info.param->name);
}

// A test run for each form on its window alone, built without the form
// manager, so that a click on it goes nowhere.
class EachFormAlone : public testing::TestWithParam<const FormDef *> {
protected:
    const FormDef &form() const { return *GetParam(); }
    // Made at the first call, placed at its client rectangle and shown.
    qt::FormWindow &shownWindow()
    {
        if (!window_) {
            window_.emplace(form(), kAlone, events_);
            window_->placeAtClientRect();
            window_->show();
        }
        return *window_;
    }

private:
    NoEvents events_;
    std::optional<qt::FormWindow> window_;
};

}  // namespace veltrano::testing_support
