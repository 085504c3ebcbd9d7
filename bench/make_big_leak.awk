# Writes a leaking map of about 110 000 brushes and its trace of 10 000 points:
#   awk -v map=FILE -v trace=FILE -f bench/make_big_leak.awk
# A sealed hall 8000 units across, its floor covered with a lattice of 8-unit crates, a
# 64-unit window in its east wall, and a light in its south-west corner. The trace winds
# through the hall in 5000 points, leaves by the window, and circles the hall outside in
# 5000 more, as a depth-first compiler's trace wanders.
function box(x1, y1, z1, x2, y2, z2, texture) {
    printf "{\n" >map
    printf "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n", x1, y2, z2, x2, y2, z2, x2, y1, z2, texture >map
    printf "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n", x1, y1, z1, x2, y1, z1, x2, y2, z1, texture >map
    printf "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n", x1, y2, z2, x1, y1, z2, x1, y1, z1, texture >map
    printf "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n", x2, y2, z1, x2, y1, z1, x2, y1, z2, texture >map
    printf "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n", x2, y2, z2, x1, y2, z2, x1, y2, z1, texture >map
    printf "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n", x2, y1, z1, x1, y1, z1, x1, y1, z2, texture >map
    printf "}\n" >map
}
BEGIN {
    printf "{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"220\"\n" >map
    low = -4000; high = 4000; top = 1024; wall = 16
    box(low - wall, low - wall, -wall, high + wall, high + wall, 0, "FLOOR")
    box(low - wall, low - wall, top, high + wall, high + wall, top + wall, "CEIL")
    box(low - wall, low, 0, low, high, top, "WALL")
    box(low, low - wall, 0, high, low, top, "WALL")
    box(low, high, 0, high, high + wall, top, "WALL")
    # The east wall, with the window at y 0..64, z 64..128.
    box(high, low, 0, high + wall, 0, top, "WALL")
    box(high, 64, 0, high + wall, high, top, "WALL")
    box(high, 0, 0, high + wall, 64, 64, "WALL")
    box(high, 0, 128, high + wall, 64, top, "WALL")
    brushes = 9
    for (x = low + 16; x + 8 <= high - 16; x += 24)
        for (y = low + 16; y + 8 <= high - 16; y += 24) {
            box(x, y, 0, x + 8, y + 8, 8, "CRATE")
            brushes++
        }
    printf "}\n{\n\"classname\" \"light\"\n\"origin\" \"-3000 -3000 512\"\n}\n" >map

    # Inside: 5000 points back and forth across the hall above the crates.
    print "-3000 -3000 512" >trace
    for (i = 1; i < 4998; i++) {
        row = int((i - 1) / 2)
        y = -3000 + row * 2.4
        x = (i % 4 == 1 || i % 4 == 2) ? 3000 : -3000
        if (i % 2 == 1) y -= 1.2
        printf "%.1f %.1f %d\n", x, y, 512 >trace
    }
    print "3900 32 96" >trace
    print "4008 32 96" >trace
    print "4100 32 96" >trace
    # Outside: 5000 points round the hall, 200 units off its walls, slowly climbing.
    for (i = 0; i < 5000; i++) {
        t = i / 5000.0
        side = int(t * 4); f = t * 4 - side
        d = 4200
        if (side == 0) { x = d; y = -d + 2 * d * f }
        else if (side == 1) { x = d - 2 * d * f; y = d }
        else if (side == 2) { x = -d; y = d - 2 * d * f }
        else { x = -d + 2 * d * f; y = -d }
        printf "%.1f %.1f %.1f\n", x, y, 96 + 1200 * t >trace
    }
    printf "%d brushes\n", brushes > "/dev/stderr"
}
