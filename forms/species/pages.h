// The four species pages, control for control. Captions are the catalogue's
// own text, kept exactly: runs of spaces, trailing spaces, "???" and the
// spellings as they stand.
#pragma once

#include "forms/species/species_page.h"

#include <array>
#include <string_view>

namespace veltrano {

// Tables are laid out by hand, a row to a control or binding.
// clang-format off

// Each run is long enough to carry the next name past the right edge of the
// title box, and the last one long enough to leave a blank line as well.
inline constexpr auto kAngelfishTitle =
    titleText<121>({{8, "Pterophyllum"}, {21, "scalare"}, {64, "Angelfish"}});

// Adjacent literals join with nothing between them, so each piece but the last carries its own
// trailing space. Dropping one would run two words together.
inline constexpr std::string_view kAngelfishFacts =
    "INTERESTING FACTS: Among freshwater aquarium fish, only the goldfish is more popular than "
    "the angelfish.  Long captive breeding has made it surprisingly cheap for so elegant a fish.  "
    "It spawns readily on broad leaves or slate, and one female can lay up to about a thousand "
    "eggs!";

// Rectangles read left, top, width, height. The facts box ends at 6135 across, short of the
// right-hand column at 6360, so the two can share the same height on the page; it ends at 4560 +
// 2055 = 6615 down, inside the client height of 6720. The title keeps the default left alignment
// and 13.5 points, and its run lengths depend on both. The box for sexual differences has no
// colour in the style table, so the page has to supply one.
inline constexpr SpeciesPage kAngelfishPage{
    .name = "frmangelfish",
    .caption = "Angelfish (Pterophyllum scalare)",
    .client = {60, 330, 9510, 6720},
    .sexualDifferencesBack = kTeal,
    .labels = {{
        {.name = "Label11", .role = SpeciesField::OtherScientificNames, .tab = 10,
         .rect = {6360, 2640, 2895, 975},
         .caption = "OTHER SCIENTIFIC NAMES: Platax scalaris, Zeus scalaris, Pterophyllum eimekei"},
        {.name = "Label10", .role = SpeciesField::OtherCommonNames, .tab = 9,
         .rect = {6360, 1920, 2895, 495},
         .caption = "OTHER COMMON NAMES: ???"},
        {.name = "Label9", .role = SpeciesField::Title, .tab = 8,
         .rect = {6360, 240, 2895, 1455},
         .caption = kAngelfishTitle.view()},
        {.name = "Label8", .role = SpeciesField::InterestingFacts, .tab = 7,
         .rect = {0, 4560, 6135, 2055},
         .caption = kAngelfishFacts},
        {.name = "Label7", .role = SpeciesField::Habitat, .tab = 6,
         .rect = {6360, 3960, 2895, 975},
         .caption = "HABITAT: Central Amazon River in Peru and Ecuador.  Mostly captive bred avail."},
        {.name = "Label6", .role = SpeciesField::WaterTemp, .tab = 5,
         .rect = {0, 3840, 5295, 255},
         .caption = "WATER TEMP: 75-80 Fahr."},
        {.name = "Label5", .role = SpeciesField::Ph, .tab = 4,
         .rect = {0, 3360, 5295, 255},
         .caption = "pH: 6.5-6.8"},
        {.name = "Label4", .role = SpeciesField::SexualDifferences, .tab = 3,
         .rect = {0, 2280, 5295, 855},
         .caption = "SEXUAL DIFFERENCES: The genital papillae is pointed on the male during spawning season and round on the female"},
        {.name = "Label3", .role = SpeciesField::Temperament, .tab = 2,
         .rect = {0, 1680, 5295, 375},
         .caption = "TEMPERAMENT: Very peaceful, but territorial"},
        {.name = "Label2", .role = SpeciesField::Foods, .tab = 1,
         .rect = {0, 960, 5295, 495},
         .caption = "FOODS: Flakes, lettuce and spinach supplements"},
        {.name = "Label1", .role = SpeciesField::Size, .tab = 0,
         .rect = {0, 360, 5295, 375},
         .caption = "SIZE: 14 cm. 6 inches"},
    }},
    .buttonRect = {7080, 5280, 1215, 615},
};
// Each role must occur once, and the twelve tabs must be 0 to 11 without a repeat. Here the labels
// take 0 to 10 and the button keeps its default of 11. Rectangles and captions are not part of the
// check.
static_assert(validSpeciesPage(kAngelfishPage));

// Needs to be a named constant with static storage, because speciesForm takes a span, which does
// not own the controls. The button is element 0 and labels[i] becomes element i + 1, so Label11 is
// element 1 and Label1 is element 11.
inline constexpr std::array<ControlDef, kSpeciesControlCount> kAngelfishControls =
    speciesControls(kAngelfishPage);
// The name comes from the page record, and the bindings refer to it as text: changing
// "frmangelfish" means changing the rows that open and close the page too.
inline constexpr FormDef kFrmAngelfish = speciesForm(kAngelfishPage, kAngelfishControls);

// The stated length has to equal the sum of the runs and names: 6 + 18 + 50 + 12 = 86, where the
// 12 counts the two quote marks. A longer text fails in at() and a shorter one reaches the throw;
// either stops compilation. Here genus and species share one run, so they are meant to stay on one
// line.
inline constexpr auto kEartheaterTitle =
    titleText<86>({{6, "Geophagus jurupari"}, {50, "\"Eartheater\""}});

// The "INTERESTING FACTS:" prefix is part of the text, since speciesLabelControl passes the
// caption on unchanged and adds no heading of its own.
inline constexpr std::string_view kEartheaterFacts =
    "INTERESTING FACTS: The eartheater takes its name from its habit of sifting mouthfuls of sand "
    "from the bottom of rivers and tanks, filtering out food and spitting the rest through its "
    "gills.  Its digging uproots all but the sturdiest plants.  It is a handsome fish with long "
    "flowing fins and a spotted, perch-like face.  Keep it in a group of three or more.";

// The facts box is 6375 wide and so reaches past the left edge of the right-hand column at 5880.
// That works because the column's lowest label, Habitat, ends at 4080 + 375 = 4455, above the
// facts box at 4680, and the button starts at 7440, to its right. Moving Habitat down or the facts
// up by more than 225 makes them overlap. Label numbers do not carry over between pages: the title
// is Label5 here and Label9 on the other three.
inline constexpr SpeciesPage kEartheaterPage{
    .name = "frmeartheater",
    .caption = "Eartheater (Geophagus jurupari)",
    .client = {45, 330, 9540, 6765},
    .titleAlign = Align::Centre,
    .sexualDifferencesBack = kCyan,
    .labels = {{
        {.name = "Label11", .role = SpeciesField::OtherScientificNames, .tab = 10,
         .rect = {5880, 2760, 3495, 1095},
         .caption = "OTHER SCIENTIFIC NAMES: Satanoperca jurupari, Geophagus leucostictus, Satanoperca macrolepis"},
        {.name = "Label10", .role = SpeciesField::OtherCommonNames, .tab = 9,
         .rect = {5880, 2040, 3495, 495},
         .caption = "OTHER COMMON NAMES: Demon Fish"},
        {.name = "Label9", .role = SpeciesField::Habitat, .tab = 8,
         .rect = {5880, 4080, 3375, 375},
         .caption = "HABITAT: Brazil and Guyana"},
        {.name = "Label8", .role = SpeciesField::WaterTemp, .tab = 7,
         .rect = {0, 3840, 4215, 255},
         .caption = "WATER TEMP: 74-80  Fahr."},  // two spaces, as catalogued
        {.name = "Label7", .role = SpeciesField::Ph, .tab = 6,
         .rect = {0, 3360, 4215, 255},
         .caption = "pH: 6.5-7.0"},
        {.name = "Label6", .role = SpeciesField::SexualDifferences, .tab = 5,
         .rect = {0, 2520, 4215, 615},
         .caption = "SEXUAL DIFFERENCES: Male has more slender body.  "},  // ends in two spaces
        {.name = "Label5", .role = SpeciesField::Title, .tab = 4,
         .rect = {5880, 360, 3495, 1455},
         .caption = kEartheaterTitle.view()},
        {.name = "Label4", .role = SpeciesField::InterestingFacts, .tab = 3,
         .rect = {0, 4680, 6375, 2055},
         .caption = kEartheaterFacts},
        {.name = "Label3", .role = SpeciesField::Temperament, .tab = 2,
         .rect = {0, 1800, 4215, 495},
         .caption = "TEMPERAMENT: Peaceful and Territorial"},
        {.name = "Label2", .role = SpeciesField::Foods, .tab = 1,
         .rect = {0, 1080, 4215, 495},
         .caption = "FOODS: Flakes, Tetra Bits (TM), Shrimp Pellets"},
        {.name = "Label1", .role = SpeciesField::Size, .tab = 0,
         .rect = {0, 480, 4215, 375},
         .caption = "SIZE: 18 cm. approx 7 inches"},
    }},
    .buttonRect = {7440, 5280, 1335, 615},
};
// Label names must run from Label11 down to Label1, but from Label4 up their roles may differ from
// page to page. Only Label1 to Label3 are pinned, to Size, Foods and Temperament with tabs 0 to 2.
static_assert(validSpeciesPage(kEartheaterPage));

// The title is labels[6] on this page and so becomes element 7. The centred alignment reaches it
// through its role, not its position.
inline constexpr std::array<ControlDef, kSpeciesControlCount> kEartheaterControls =
    speciesControls(kEartheaterPage);
// Page and controls are passed separately and nothing compares them, so both arguments must name
// the same page. A mix-up would compile and show one page's labels under another's caption.
inline constexpr FormDef kFrmEartheater = speciesForm(kEartheaterPage, kEartheaterControls);

// The sum is 7 + 14 + 20 + 7 + 58 + 17 = 123. After changing a name or a run, work out the total
// again and put it in the angle brackets.
inline constexpr auto kKribensisTitle =
    titleText<123>({{7, "Pelvicachromis"}, {20, "pulcher"}, {58, "Kribensis Cichlid"}});

// The view points at a string literal, which lives for the whole program, so the label and the
// control made from it can share the text without a copy.
inline constexpr std::string_view kKribensisFacts =
    "INTERESTING FACTS: The kribensis is one of the easier cichlids to breed, and a pair will "
    "readily spawn in a cave or flowerpot.  It is so peaceful that, even in a community tank, it "
    "must be watched in case its tank mates bully it.  An albino variety is offered more and more "
    "often in pet shops.";

// Label11 holds the facts here, where the other pages have the other scientific names, so code
// that wants a certain field should look for its role. The caption prefix is no substitute: this
// page writes "WATER TEMP.:" where the angelfish page has "WATER TEMP:". The facts box ends at
// 6015 across, clear of the column at 6360, which lets Habitat run down to 4815, below the top of
// the facts at 4680.
inline constexpr SpeciesPage kKribensisPage{
    .name = "frmkribensis",
    .caption = "Kribensis (Pelvicachromis pulcher)",
    .client = {60, 375, 9465, 6705},
    .sexualDifferencesBack = kTeal,
    .labels = {{
        {.name = "Label11", .role = SpeciesField::InterestingFacts, .tab = 11,
         .rect = {0, 4680, 6015, 1815},
         .caption = kKribensisFacts},
        {.name = "Label10", .role = SpeciesField::Habitat, .tab = 9,
         .rect = {6360, 4080, 2895, 735},
         .caption = "HABITAT: Brackish water in Nigeria and in other parts of Africa. "},  // ends in a space
        {.name = "Label9", .role = SpeciesField::OtherScientificNames, .tab = 8,
         .rect = {6360, 3000, 2895, 735},
         .caption = "OTHER SCIENTIFIC NAMES: Pelmatochromis pulcher"},
        {.name = "Label8", .role = SpeciesField::OtherCommonNames, .tab = 7,
         .rect = {6360, 2280, 2895, 615},
         .caption = "OTHER COMMON NAMES: Purple Cichlid"},
        {.name = "Label7", .role = SpeciesField::Title, .tab = 6,
         .rect = {6360, 360, 2895, 1695},
         .caption = kKribensisTitle.view()},
        {.name = "Label6", .role = SpeciesField::WaterTemp, .tab = 5,
         .rect = {0, 3960, 5175, 255},
         .caption = "WATER TEMP.: 75-78 Fahr."},
        {.name = "Label5", .role = SpeciesField::Ph, .tab = 4,
         .rect = {0, 3480, 5175, 255},
         .caption = "pH: 6.5-7.0"},
        {.name = "Label4", .role = SpeciesField::SexualDifferences, .tab = 3,
         .rect = {0, 2520, 5175, 735},
         .caption = "SEXUAL DIFFERENCES: The male is larger with pointed anal fins.  The female is more intensely colored."},
        {.name = "Label3", .role = SpeciesField::Temperament, .tab = 2,
         .rect = {0, 1560, 5175, 735},
         .caption = "TEMPERAMENT: Very peaceful for an African Cichlid.  As all Cichlids are, this one can be territorial."},
        {.name = "Label2", .role = SpeciesField::Foods, .tab = 1,
         .rect = {0, 960, 5175, 375},
         .caption = "FOODS: Flakes and Small Pellets"},
        {.name = "Label1", .role = SpeciesField::Size, .tab = 0,
         .rect = {0, 360, 5175, 375},
         .caption = "SIZE: 8 cm. 3.25 inches"},
    }},
    .buttonRect = {7200, 5280, 1215, 615},
    // The facts paragraph comes after the button in the tab order here.
    .buttonTab = 10,
};
// Label tabs here are 0 to 9 and 11, and the button fills the gap at 10. Without the explicit
// buttonTab the default would count tab 11 twice and leave 10 unused, and the build would stop
// here.
static_assert(validSpeciesPage(kKribensisPage));

// Array order and tab order are independent: the button is still element 0 with tab 10, and the
// facts label is element 1 with tab 11.
inline constexpr std::array<ControlDef, kSpeciesControlCount> kKribensisControls =
    speciesControls(kKribensisPage);
// The page's client rectangle becomes the form's rectangle as it stands. The blue background and
// the application icon come from speciesForm, the same for every species page.
inline constexpr FormDef kFrmKribensis = speciesForm(kKribensisPage, kKribensisControls);

// The title box spells the genus "Astronatus" while the window caption has
// "Astronotus": both are the catalogue's text and stay as they are.
inline constexpr auto kOscarTitle =
    titleText<76>({{4, "Astronatus ocellatus"}, {47, "Oscar"}});

// The longest of the four facts texts, in the widest and tallest of the four facts boxes, 7095 by
// 2175.
inline constexpr std::string_view kOscarFacts =
    "INTERESTING FACTS: For all its size, the oscar is generally peaceful beside some of its "
    "relatives among the cichlids, though it will eat any fish small enough to swallow.  It is an "
    "intelligent fish that learns to recognize its owner and can be trained to take food from the "
    "hand.  Once it is used to being hand fed, it often rubs gently against its owner's hand.  "
    "Several varieties are offered, including Albino, Tiger, Red, Black and Red Tiger.";

// The only page to change the title's size. Its run lengths go with 15 points and centred text in
// a box 3255 wide, so changing any of these means checking the line breaks again. The facts box
// reaches under the right-hand column, as on the eartheater page: Habitat ends at 3600 + 735 =
// 4335, above the facts at 4560, and the button at 7800 starts beyond their right edge at 7095.
inline constexpr SpeciesPage kOscarPage{
    .name = "frmoscar",
    .caption = "Oscar (Astronotus ocellatus)",
    .client = {75, 300, 9495, 6780},
    .titleAlign = Align::Centre,
    .titlePoints = 15,
    .sexualDifferencesBack = kCyan,
    .labels = {{
        {.name = "Label11", .role = SpeciesField::OtherScientificNames, .tab = 10,
         .rect = {5880, 2400, 3255, 975},
         .caption = "OTHER SCIENTIFIC NAMES: Acara ocellatus, Lobotes ocellatus, Acara crassipinnis"},
        {.name = "Label10", .role = SpeciesField::OtherCommonNames, .tab = 9,
         .rect = {5880, 1800, 3255, 375},
         .caption = "OTHER COMMON NAMES: ???"},
        {.name = "Label9", .role = SpeciesField::Title, .tab = 8,
         .rect = {5880, 240, 3255, 1335},
         .caption = kOscarTitle.view()},
        {.name = "Label8", .role = SpeciesField::InterestingFacts, .tab = 7,
         .rect = {0, 4560, 7095, 2175},
         .caption = kOscarFacts},
        {.name = "Label7", .role = SpeciesField::Habitat, .tab = 6,
         .rect = {5880, 3600, 3375, 735},
         .caption = "HABITAT: Amazon River, Parana River, Paraguay, Rio Negro"},
        {.name = "Label6", .role = SpeciesField::WaterTemp, .tab = 5,
         .rect = {0, 3480, 5175, 375},
         .caption = "WATER TEMP. 72-77 Fahr."},
        {.name = "Label5", .role = SpeciesField::Ph, .tab = 4,
         .rect = {0, 3000, 5175, 255},
         .caption = "pH: 6.8-7.0"},
        {.name = "Label4", .role = SpeciesField::SexualDifferences, .tab = 3,
         .rect = {0, 2160, 5175, 615},
         .caption = "SEXUAL DIFFERENCES: During spawning, the genital papilla is evident on the female"},
        {.name = "Label3", .role = SpeciesField::Temperament, .tab = 2,
         .rect = {0, 1560, 5175, 375},
         .caption = "TEMPERAMENT: Territorial and aggressive"},
        {.name = "Label2", .role = SpeciesField::Foods, .tab = 1,
         .rect = {0, 840, 5175, 495},
         .caption = "FOODS: Live feeder fish, pellets, frozen foods"},
        {.name = "Label1", .role = SpeciesField::Size, .tab = 0,
         .rect = {0, 240, 5175, 375},
         .caption = "SIZE: 31 cm. or 12 inches"},
    }},
    .buttonRect = {7800, 5160, 1215, 735},
};
// Roles are counted as well as tabs: giving Label10 the role of Label11 by mistake would count
// OtherScientificNames twice and OtherCommonNames not at all, and fail.
static_assert(validSpeciesPage(kOscarPage));

// The 15 points are set on the control's own copy of the font, so the shared style table and the
// other pages' titles are unaffected.
inline constexpr std::array<ControlDef, kSpeciesControlCount> kOscarControls =
    speciesControls(kOscarPage);
// A form listed in kSpeciesForms needs its record at the same position in kSpeciesPages, where
// this page is last in both.
inline constexpr FormDef kFrmOscar = speciesForm(kOscarPage, kOscarControls);
// clang-format on

}  // namespace veltrano
