#pragma once

namespace screens {

// Puts the application's own pages and counter wiring in place, as main() and the root view do,
// and takes back whatever an earlier picture changed of them: the route table holds the real
// pages, and the cashier screen's entries and flows are the app wiring's (so its top bar shows
// the Orders and Pending pills and its panel the real buttons). Called before every picture.
void stageApplication();

}  // namespace screens
