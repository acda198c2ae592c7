#pragma once

// Everything the application registers once before its root view: the pages the areas add to
// the route table and the steps of the business-scope refresh. main() calls it, and so does the
// test that walks every provider of the application, so both see the same program.
void registerApplicationPages();

// The screens of the areas the root view shows (the shell's pages, sign-in, the first-run pages);
// the root view calls it, and so does zerbano-screens so its pictures show the same pages.
void registerRootScreens();
