// The column titles of the data listing, shared by the live and history views: the direct
// modes' (A01-A11, P01-P08, D01-D11, O01-O04) and the server mode's (A00-A14, P00-P06, K00-K16,
// O00-O04, AC1-AC3).
#pragma once

#include <string>
#include <vector>

const std::vector<std::string>& DirectListingColumns();
const std::vector<std::string>& ServerListingColumns();
