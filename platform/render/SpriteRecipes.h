#pragma once

// Procedural art: every picture of the games is drawn by code from a sprite name, so the same name
// gives the same picture on every device. Drawing needs no display: only SDL surfaces and SDL_ttf
// with the DejaVu fonts (/usr/share/fonts/truetype/dejavu, or the folder in BG_FONT_DIR).
//
// Fixed names (native size in pixels):
//   Snakes and Ladders
//     "board_0" .. "board_3"        1024x1024 board of 10x10 numbered blocks, 1 at the bottom left,
//                                   rows turning at each end (1..10 left to right, 11..20 right to
//                                   left, ...); themes: 0 candy, 1 ocean, 2 sunset, 3 forest
//     "token_red", "token_green", "token_blue", "token_yellow"
//                                   128x160 pawn tokens; the foot is at the bottom centre
//     "dice_1" .. "dice_6"          128x128 die faces
//     "ring"                        256x256 white countdown ring (tint it, fill it radially)
//     "ring_bg"                     256x256 dark translucent track under "ring"
//     "avatar_0" .. "avatar_15"     256x256 animal faces in circles
//   Chess
//     "chess_square_light", "chess_square_dark"   128x128 board squares
//     "piece_white_pawn" .. "piece_white_queen", "piece_black_pawn" .. "piece_black_queen"
//                                   128x128 pieces (kinds: pawn knight bishop rook king queen)
//     "chess_S_Pawn" .. "chess_S_Queen"   128x128 the player's set (ivory, green accents)
//     "chess_R_Pawn" .. "chess_R_Queen"   128x128 the opponent's set (dark red)
//                                   (kinds: Pawn Rook Knight Bishop King Queen)
//     "chess_S_Free"                128x128 fully transparent (an empty square)
//     "chess_cell_mask"             128x128 move-target dot
//     "chess_kill_mask"             128x128 capture ring
//     "chess_frame_mask"            128x128 selected-square frame
//   Interface
//     "panel"                       192x192 rounded panel; 9-slice with 48 px borders
//     "button", "button_pressed", "button_green", "button_green_pressed", "button_red",
//     "button_red_pressed"          320x120 buttons; 9-slice with 48 px borders
//     "coin", "coins_stack", "star"  128x128;  "trophy", "crown"  256x256
//     "menu_background", "game_background"  1080x1920 portrait backgrounds
//     "white"                       4x4 white square for tinted rectangles
//     "circle"                      128x128 white disc
//     "highlight"                   256x256 soft white glow disc
//     "busy"                        128x128 white spinner arc (rotate it)
//     "logo_snl", "logo_chess"      512x512 menu button art
//     "sound_on", "sound_off", "back_arrow", "close_x"   128x128 round icon buttons
//
// Parametric names (L = length in blocks x 100, 50..3000, plain decimal; S = variant 0..9):
//     "ladder/L"                    60 x L px; foot at the bottom, top at the top of the surface
//     "snake/L/S", "snake_eating/L/S"
//                                   64 x L px; head at the top, tail at the bottom; the eating
//                                   form has its mouth open
//   At 100 px per block the surface spans its two blocks' centres; the renderer places the top at
//   the upper block, the bottom at the lower block and rotates to match.

#include <SDL.h>

#include <string>
#include <vector>

namespace render {

// Native board geometry, for placing tokens and pieces on the board sprite.
constexpr int kBoardSpriteSize = 1024;
constexpr int kBoardSpriteMargin = 32;      // frame around the blocks
constexpr int kBoardSpriteBlock = 96;       // block pitch
constexpr int kSpritePixelsPerBlock = 100;  // length scale of the ladder and snake sprites

// Centre of block `number` (1..100) in board sprite pixels, y down.
SDL_FPoint BoardBlockCentre(int number);

// Draws a new SDL_PIXELFORMAT_RGBA32 surface (straight alpha) for the name; nullptr when the
// name is unknown or malformed. The caller owns the surface. Nothing is cached.
SDL_Surface* CreateSpriteSurface(const std::string& name);

bool IsSpriteName(const std::string& name);

// Whether the sprite's recipe may run on another thread: it draws shapes only, no text (the font library is
// not thread-safe). The big backgrounds are such sprites.
bool SpriteDrawsWithoutText(const std::string& name);

// Border in sprite pixels of a sprite meant to be drawn 9-sliced (corners kept, edges and middle stretched);
// 0 for a sprite that scales as a whole.
int SpriteSliceBorder(const std::string& name);
std::vector<std::string> FixedSpriteNames();

}  // namespace render
