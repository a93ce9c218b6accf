#pragma once
// The order of index keys: letters compared without regard to case, the same on every
// system and in every locale. ASCII letters and the letters of Windows-1250 (Czech,
// Slovak, Polish, Hungarian, ... ) are folded to their capitals; every other byte keeps
// its value. Folded texts are then compared byte by byte, as unsigned values.
#include <string>
#include <string_view>

namespace vkm::dbf::keyorder {

// The byte's capital where it is a small letter with a capital in Windows-1250.
unsigned char FoldCase(unsigned char c);
std::string FoldCase(std::string_view text);

}  // namespace vkm::dbf::keyorder
