#pragma once
// The built-in background pictures by number and their sizes (a window given one takes its size).
// Shared by the skin kit and the artwork generator.
#include <array>

struct SkinBackgroundEntry {
  int nNumber;
  int nWidth;
  int nHeight;
};

// The title band across the top of a window's artwork, in pixels, with its 2-pixel accent line at
// the bottom; title texts and the title row's buttons sit in it.
inline constexpr int kSkinTitleBand = 32;
inline constexpr int kSkinTitleAccent = 2;

inline constexpr std::array<SkinBackgroundEntry, 37> kSkinBackgrounds = {{
    {443, 298, 231}, {445, 542, 434}, {446, 217, 571}, {449, 275, 464}, {451, 724, 33},  {452, 728, 113},
    {453, 728, 113}, {454, 354, 204}, {455, 350, 203}, {456, 272, 183}, {457, 554, 520}, {458, 275, 229},
    {459, 273, 194}, {460, 273, 194}, {461, 273, 194}, {462, 273, 194}, {463, 273, 194}, {464, 637, 462},
    {465, 265, 462}, {466, 668, 620}, {467, 431, 545}, {468, 350, 203}, {469, 428, 163}, {470, 350, 203},
    {472, 431, 507}, {473, 350, 319}, {474, 431, 545}, {475, 431, 507}, {476, 428, 544}, {477, 416, 365},
    {478, 416, 365}, {479, 428, 506}, {480, 265, 462}, {481, 350, 320}, {482, 637, 462}, {483, 431, 507},
    {484, 350, 410},
}};
