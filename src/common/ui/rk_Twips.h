#pragma once
// The windows are laid out in the twips of their original design; at the 96 dots per inch
// they were drawn for, a pixel is 15 twips.

namespace rk_Twips {
constexpr int kPerPixel = 15;
}  // namespace rk_Twips
