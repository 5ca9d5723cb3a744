// Text the user typed (or a file or library gave) as it goes into a message of one line: control
// characters are written as escapes (\n, \r, \t, \x1b), so a name holding a newline cannot make a
// one-line error two lines nor a terminal take an escape sequence from it. Other bytes, UTF-8
// included, are kept as they are.
#pragma once

#include <string>
#include <string_view>

namespace plinket {

std::string Printable(std::string_view text);

}  // namespace plinket
