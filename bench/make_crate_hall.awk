# Writes a leaking map of 60 000 crates of 24 heights and its trace:
#   awk -v map=FILE -v trace=FILE -f bench/closed_hall.awk -f bench/make_crate_hall.awk
# A closed hall 8192 units across, a 64-unit window in its east wall, a light in its
# south-west corner, and on its floor a grid of crates 8 units wide, 33 apart, whose tops
# stand at 24 heights: unlike the large lattice's crates, which all share their planes, these
# cut space at many more heights. The trace runs from the light to the window and out.
BEGIN {
    low = -4096; high = 4096; top = 1024; wall = 16
    # The window at y 0..64, z 256..320, above every crate.
    brushes = hall(low, high, top, wall, 256, 320)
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
