# Writes a leaking map of 60 000 crates of 24 heights and its trace:
#   awk -v map=FILE -v trace=FILE -f bench/make_crate_hall.awk
# A closed hall 8192 units across, a 64-unit window in its east wall, a light in its
# south-west corner, and on its floor a grid of crates 8 units wide, 33 apart, whose tops
# stand at 24 heights: unlike the large lattice's crates, which all share their planes, these
# cut space at many more heights. The trace runs from the light to the window and out.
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
    low = -4096; high = 4096; top = 1024; wall = 16
    box(low - wall, low - wall, -wall, high + wall, high + wall, 0, "FLOOR")
    box(low - wall, low - wall, top, high + wall, high + wall, top + wall, "CEIL")
    box(low - wall, low, 0, low, high, top, "WALL")
    box(low, low - wall, 0, high, low, top, "WALL")
    box(low, high, 0, high, high + wall, top, "WALL")
    # The east wall, with the window at y 0..64, z 256..320, above every crate.
    box(high, low, 0, high + wall, 0, top, "WALL")
    box(high, 64, 0, high + wall, high, top, "WALL")
    box(high, 0, 0, high + wall, 64, 256, "WALL")
    box(high, 0, 320, high + wall, 64, top, "WALL")
    brushes = 9
    crates = 0
    for (i = 0; crates < 60000; i++)
        for (j = 0; j < 245 && crates < 60000; j++) {
            x = low + 32 + 33 * i; y = low + 32 + 33 * j
            box(x, y, 0, x + 8, y + 8, 8 * (1 + (7 * i + 13 * j) % 24), "CRATE")
            crates++
        }
    brushes += crates
    printf "}\n{\n\"classname\" \"light\"\n\"origin\" \"-3900 -3900 600\"\n}\n" >map
    print "-3900 -3900 600" >trace
    print "0 -1950 600" >trace
    print "4000 32 288" >trace
    print "4104 32 288" >trace
    print "4300 32 288" >trace
    print brushes " brushes" >"/dev/stderr"
}
