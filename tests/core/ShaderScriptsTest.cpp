#include "core/map/text/ShaderScripts.h"
#include "core/error/LeakMarkError.h"
#include "core/map/text/MapReader.h"

#include "support/MapText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace voidpin {
namespace {

using testing::boxBrushIn;
using testing::entity;
using testing::kPathSeparator;
using testing::ScratchFolder;

const std::string kWorldKeys = "\"classname\" \"worldspawn\"\r\n";
const std::string kFace = " 0 0 0 0.5 0.5 0 0 0";
const std::string kDetailFace = " 0 0 0 0.5 0.5 134217728 0 0";

// A game's scripts as their authors write them: editor keys, stages, comments, a directive
// a line.
const std::string kScript = "// test shaders\n"
                            "textures/test/glass\n{\n"
                            "\tqer_editorimage textures/test/glass.tga\n"
                            "\tsurfaceparm trans\n"
                            "\t{\n\t\tmap textures/test/glass.tga\n\t\tblendFunc add\n\t}\n}\n"
                            "textures/test/detailwall\n{\n\tsurfaceparm detail\n}\n"
                            "textures/test/structuralglass\n{\n"
                            "\tsurfaceparm structural\n\tsurfaceparm trans\n}\n"
                            "textures/test/structuralwall\n{\n\tsurfaceparm structural\n}\n"
                            "textures/test/nonsolid\n{\n\tsurfaceparm nonsolid /* still opaque */\n"
                            "\tsurfaceparm nodraw\n}\n"
                            "textures/test/water\n{\n\tsurfaceparm water\n}\n"
                            "textures/test/clipped:q3map\n{\n\tsurfaceparm playerclip\n}\n"
                            "textures/test/sprite\n{\n\tdeformVertexes autosprite2\n}\n"
                            "textures/test/based\n{\n\tq3map_baseShader textures/test/glass\n}\n"
                            "textures/test/old\n{\n\tq3map_deprecateShader textures/test/water\n}\n"
                            "textures/test/oneline\n{\n\tsurfaceparm nodraw surfaceparm trans\n}\n"
                            "textures/test/glass\n{\n\tsurfaceparm structural\n}\n";

std::string worldWith(const std::string& texture, const std::string& tail = kFace) {
    return entity(kWorldKeys, boxBrushIn(0, 0, 0, 64, 64, 64, texture, tail));
}

std::size_t sealingBrushes(const std::string& mapPath, MapReadOptions options = {}) {
    options.game = options.game.value_or(Game::Quake3);
    return ReadMap(mapPath, options).sealingBrushes.size();
}

TEST(ShaderScripts, SayWhatSealsInPlaceOfTheStockNames) {
    ScratchFolder folder;
    folder.makeFolder("baseq3");
    folder.makeFolder(std::string("baseq3") + kPathSeparator + "maps");
    folder.makeFolder(std::string("baseq3") + kPathSeparator + "scripts");
    folder.write(std::string("baseq3") + kPathSeparator + "scripts" + kPathSeparator + "t.shader",
                 kScript);
    struct SealCase {
        const char* texture;
        const std::string& tail;
        bool seals;
    };
    const SealCase cases[] = {
        {"test/glass", kFace, false}, // the first definition counts
        {"TEST/Glass.tga", kFace, false},
        {"test/detailwall", kFace, false},
        {"test/structuralglass", kFace, false}, // splits, but lets the flood through
        {"test/structuralwall", kDetailFace, true},
        {"base_wall/x", kDetailFace, false},
        {"common/clip", kFace, true}, // no shader: q3map2's default, solid and opaque
        {"common/nodraw", kFace, true},
        {"test/nonsolid", kFace, true},
        {"test/water", kFace, false},
        {"test/clipped", kFace, false},
        {"test/sprite", kFace, false},
        {"test/based", kFace, false},
        {"test/old", kFace, false},
        {"test/oneline", kFace, true}, // a directive's line ends it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        const std::string map = folder.write(std::string("baseq3") + kPathSeparator + "maps" +
                                                 kPathSeparator + "level.map",
                                             worldWith(c.texture, c.tail));
        EXPECT_EQ(sealingBrushes(map), c.seals ? 1u : 0u);
    }
}

TEST(ShaderScripts, AreFoundBesideTheMapsFolderOrWhereToldAndOnlyForQuake3) {
    ScratchFolder folder;
    const std::string sep(1, kPathSeparator);
    for (const std::string& name :
         {std::string("game"), "game" + sep + "maps", "game" + sep + "scripts",
          std::string("elsewhere"), std::string("listed")})
        folder.makeFolder(name);
    folder.write("game" + sep + "scripts" + sep + "t.shader", kScript);
    const std::string glass = worldWith("test/glass");
    const std::string beside = folder.write("game" + sep + "maps" + sep + "a.map", glass);
    const std::string alone = folder.write("elsewhere" + sep + "a.map", glass);

    EXPECT_EQ(sealingBrushes(beside), 0u);
    EXPECT_EQ(sealingBrushes(alone), 1u) << "stock names: glass is a wall";
    MapReadOptions told;
    told.shaderFolder = folder.file("game" + sep + "scripts");
    EXPECT_EQ(sealingBrushes(alone, told), 0u);

    // shaderlist.txt names the scripts q3map2 reads; the others are left out.
    folder.write("listed" + sep + "shaderlist.txt", "// base\nglassy\n");
    folder.write("listed" + sep + "glassy.shader",
                 "textures/test/glass\n{\nsurfaceparm trans\n}\n");
    folder.write("listed" + sep + "other.shader", "textures/test/wall\n{\nsurfaceparm trans\n}\n");
    told.shaderFolder = folder.file("listed");
    EXPECT_EQ(sealingBrushes(alone, told), 0u);
    EXPECT_EQ(
        sealingBrushes(folder.write("elsewhere" + sep + "b.map", worldWith("test/wall")), told),
        1u);

    // Another game's map is not held to them, even when they cannot be read.
    folder.write("game" + sep + "scripts" + sep + "u.shader", "textures/test/broken\n");
    MapReadOptions quake;
    quake.game = Game::Quake;
    EXPECT_EQ(sealingBrushes(beside, quake), 1u);
    EXPECT_THROW(sealingBrushes(beside), LeakMarkError);
    quake.shaderFolder = folder.file("listed");
    try {
        sealingBrushes(alone, quake);
        ADD_FAILURE() << "shader scripts taken for a Quake map";
    } catch (const LeakMarkError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Shader scripts are for Quake 3 maps, and " + alone + " is read as a quake map");
    }
}

TEST(ShaderScripts, AScriptThatIsNoneIsNamedWithItsLine) {
    struct BadCase {
        const char* name;
        std::string text;
        int line; // 0: read, as q3map2 reads it
    };
    const BadCase cases[] = {
        {"no block", "textures/a\n\nsurfaceparm trans\n", 3},
        {"no block at the end", "textures/a\n// nothing\n", 3},
        {"a surfaceparm without its name", "textures/a\n{\n  surfaceparm\n  trans\n}\n", 3},
        {"a word too long", "textures/a\n{\n" + std::string(5000, 'x') + "\n}\n", 3},
        {"nothing but bytes", std::string("\0\x01\xff{", 4), 1},
        {"a block never closed", "textures/a\n{\nsurfaceparm trans\n{\nmap x\n", 0},
        {"an empty script", "", 0},
        {"a comment never closed", "/* textures/a\n{\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string script = folder.write("a.shader", c.text);
        if (c.line == 0) {
            EXPECT_NO_THROW(ReadShaderScripts(folder.path()));
            continue;
        }
        try {
            ReadShaderScripts(folder.path());
            ADD_FAILURE() << "read";
        } catch (const LeakMarkError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot read shader script " + script + " at line " + std::to_string(c.line));
        }
    }
    ScratchFolder folder;
    EXPECT_THROW(ReadShaderScripts(folder.file("missing")), LeakMarkError);
}

} // namespace
} // namespace voidpin
