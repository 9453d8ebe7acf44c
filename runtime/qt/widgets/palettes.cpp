#include "runtime/qt/widgets/palettes.h"

#include <vector>

namespace veltrano::qt {

QPalette sharedPalette(const QPalette &own)
{
    // A handful of colour sets at most: the forms' own and the application's.
    static std::vector<QPalette> shared;
    for (const QPalette &p : shared) {
        if (p == own)
            return p;
    }
    shared.push_back(own);
    return shared.back();
}

}  // namespace veltrano::qt
