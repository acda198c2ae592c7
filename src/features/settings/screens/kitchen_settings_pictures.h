#pragma once

namespace screens {
class Registry;
}

// The kitchen, delivery, tax and reports settings pages for zerbano-screens.
void registerKitchenSettingsScreens(screens::Registry &registry);
