// The parameter source of the tests run once for each form of the catalogue,
// each case named after its form.
#pragma once

#include "forms/all_forms.h"
#include "runtime/form_model.h"

#include <gtest/gtest.h>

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

}  // namespace veltrano::testing_support
