#pragma once

// Everything the application registers once before its root view: the pages the areas add to
// the route table and the steps of the business-scope refresh. main() calls it, and so does the
// test that walks every provider of the application, so both see the same program.
void registerApplicationPages();
