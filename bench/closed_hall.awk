# The closed hall both generated maps stand in, for awk -f beside them: box() writes a box
# brush in Valve 220 form to `map`; hall() writes the worldspawn's opening and the hall's
# floor, ceiling and four walls, from low to high on x and y and 0 to top on z, walls `wall`
# thick, the east wall with a window at y 0..64 between windowBottom and windowTop.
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
function hall(low, high, top, wall, windowBottom, windowTop) {
    printf "{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"220\"\n" >map
    box(low - wall, low - wall, -wall, high + wall, high + wall, 0, "FLOOR")
    box(low - wall, low - wall, top, high + wall, high + wall, top + wall, "CEIL")
    box(low - wall, low, 0, low, high, top, "WALL")
    box(low, low - wall, 0, high, low, top, "WALL")
    box(low, high, 0, high, high + wall, top, "WALL")
    box(high, low, 0, high + wall, 0, top, "WALL")
    box(high, 64, 0, high + wall, high, top, "WALL")
    box(high, 0, 0, high + wall, 64, windowBottom, "WALL")
    box(high, 0, windowTop, high + wall, 64, top, "WALL")
    return 9
}
