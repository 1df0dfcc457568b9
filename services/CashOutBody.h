#pragma once

#include <string>
#include <utility>
#include <vector>

// The text of a cash-out request: a JSON object of string members in the given order, "{" and the first
// member, then a line feed and "," before each further one, a line feed and "}" at the end; no spaces. Every
// value is escaped as a JSON string, so typed text cannot add or change members.
std::string CashOutBody(const std::vector<std::pair<std::string, std::string>>& members);
