// Every form and every binding of the program in one place.
#pragma once

#include "runtime/catalogue.h"

namespace veltrano {

const Catalogue &catalogue();

}  // namespace veltrano
