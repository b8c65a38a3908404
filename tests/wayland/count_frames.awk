# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Reads a client's WAYLAND_DEBUG log and prints, from its second second on
# ("frames toplevel callbacks seconds damage"): frames (commits that put
# something on the screen: of a surface that is no synchronised subsurface,
# whose state waits for its parent's commit), those of the toplevel's own
# surface, frame callbacks done (a frame callback is a wl_callback asked for by
# wl_surface.frame, before that second too: one asked for just before it may be
# done within it), the seconds they span, and the pixels damaged (damage and
# damage_buffer, as given) per frame. Names objects as wl_surface@13 up to
# libwayland 1.22 and as wl_surface#13 from 1.23.
function id_of(text, prefix) { sub(".*" prefix "[@#]", "", text); sub(/[^0-9].*/, "", text); return text }
match($0, /^\[ *[0-9.]+\]/) {
    t = substr($0, 2, RLENGTH - 2) + 0
    if (!start) start = t
    if (match($0, /xdg_wm_base[@#][0-9]+\.get_xdg_surface\(/)) window = id_of($0, "wl_surface")
    if (match($0, /get_subsurface\(new id wl_subsurface[@#][0-9]+, wl_surface[@#][0-9]+/)) {
        role = id_of($0, "new id wl_subsurface"); s = substr($0, RSTART, RLENGTH); s = id_of(s, "wl_surface")
        surface_of[role] = s; synced[s] = 1
    }
    if (match($0, /wl_subsurface[@#][0-9]+\.set_desync\(/)) synced[surface_of[id_of($0, "wl_subsurface")]] = 0
    if (match($0, /wl_subsurface[@#][0-9]+\.set_sync\(/)) synced[surface_of[id_of($0, "wl_subsurface")]] = 1
    if (match($0, /wl_surface[@#][0-9]+\.frame\(new id wl_callback[@#][0-9]+\)/)) pending[id_of($0, "new id wl_callback")] = 1
    if (t < start + 1000) next
    if (!first) first = t
    last = t
    if (match($0, /wl_surface[@#][0-9]+\.commit\(\)/)) {
        s = id_of($0, "wl_surface")
        if (!synced[s]) frames++
        if (s == window) toplevel++
    } else if (match($0, /wl_callback[@#][0-9]+\.done\(/)) {
        id = id_of($0, "wl_callback")
        if (id in pending) { callbacks++; delete pending[id] }
    } else if (match($0, /wl_surface[@#][0-9]+\.damage(_buffer)?\(-?[0-9]+, -?[0-9]+, [0-9]+, [0-9]+\)/)) {
        d = substr($0, RSTART, RLENGTH); sub(/.*\(/, "", d); sub(/\)/, "", d)
        split(d, r, ", "); damage += r[3] * r[4]
    }
}
END { printf "%d %d %d %.2f %.0f\n", frames, toplevel, callbacks, (last - first) / 1000, frames ? damage / frames : 0 }
