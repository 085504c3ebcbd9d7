# Writes a leaking map of about 110 000 brushes and its trace of 10 000 points:
#   awk -v map=FILE -v trace=FILE -f bench/closed_hall.awk -f bench/make_big_leak.awk
# A sealed hall 8000 units across, its floor covered with a lattice of 8-unit crates, a
# 64-unit window in its east wall, and a light in its south-west corner. The trace winds
# through the hall in 5000 points, leaves by the window, and circles the hall outside in
# 5000 more, as a depth-first compiler's trace wanders.
BEGIN {
    low = -4000; high = 4000; top = 1024; wall = 16
    # The window at y 0..64, z 64..128.
    brushes = hall(low, high, top, wall, 64, 128)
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
