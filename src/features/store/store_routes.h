#pragma once

namespace features::store {

// "/settings/printer-store".
void registerStorePages();

}  // namespace features::store
