// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The Wayland module's subsurface sprite (see wayland_subsurface.cpp): plain C,
// with the Wayland objects passed as untyped pointers, so that the program
// needs no Wayland header and loads no Wayland library under X11.
#pragma once

extern "C" {

struct tivolan_subsurface;

// A sprite above Parent (a wl_surface of Display's, Qt's own connection),
// made with Compositor (Qt's wl_compositor). Null where the compositor offers
// no wl_subcompositor or no wl_shm.
tivolan_subsurface* tivolan_subsurface_create(void* Display, void* Compositor, void* Parent);
void tivolan_subsurface_destroy(tivolan_subsurface* Sprite);
// 1 where the compositor offers wp_viewporter, so the sprite can be cropped.
int tivolan_subsurface_can_crop(const tivolan_subsurface* Sprite);
// Gives the sprite Pixels (premultiplied ARGB32, Width x Height, Stride bytes
// a row) at buffer scale Scale. 0 where no buffer could be made.
int tivolan_subsurface_set_image(tivolan_subsurface* Sprite, const void* Pixels, int Width,
                                 int Height, int Stride, int Scale);
// One frame: the sprite's top-left at X, Y of the parent and only the part
// CropX, CropY, CropWidth x CropHeight of it shown (all in surface
// coordinates; a crop of the whole sprite shows it whole). Done(Data) is
// called, from the dispatch of Qt's connection, when the compositor asks for
// the next frame. With Atomic, the change is shown with the parent's next
// commit, not at once.
void tivolan_subsurface_show(tivolan_subsurface* Sprite, int X, int Y, int CropX, int CropY,
                             int CropWidth, int CropHeight, int Atomic, void (*Done)(void*),
                             void* Data);
// Takes the sprite off the screen at the parent's next commit.
void tivolan_subsurface_hide(tivolan_subsurface* Sprite);
}
