// Form1's three pictures: where each is compiled in, and what a screen
// reader says of it. A press on a picture opens its species page.
#pragma once

#include "runtime/form_model.h"

namespace veltrano {

inline constexpr PictureDef kAlbinoOscarPicture{
    .resource = ":/assets/aloscar.bmp",
    .name = "Albino oscar",
    .description = "Drawing of an albino oscar, a heavy white cichlid with orange-red marbling, "
                   "seen from the side on a dark blue background. Opens the Oscar page.",
};

inline constexpr PictureDef kAngelfishPicture{
    .resource = ":/assets/angelfish.bmp",
    .name = "Angelfish",
    .description = "Drawing of a silvery-white angelfish with tall swept-back fins and long "
                   "trailing filaments, on a dark background. Opens the Angelfish page.",
};

inline constexpr PictureDef kKribensisPicture{
    .resource = ":/assets/kribensis.bmp",
    .name = "Kribensis",
    .description = "Drawing of a pair of kribensis, small striped cichlids with a red-violet "
                   "belly on the female, over reddish-brown gravel. Opens the Kribensis page.",
};

}  // namespace veltrano
