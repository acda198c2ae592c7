#pragma once

namespace features::store {

// "/settings/printer-store" and the maker's "/settings/founder/products".
void registerStorePages();

}  // namespace features::store
