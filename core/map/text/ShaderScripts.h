#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace voidpin {

// A Quake 3 game's shader scripts as q3map2 reads them for what seals: each shader's compile
// flags (Quake3CompileFlag) from its surfaceparms.
class ShaderScripts {
public:
    // The flags q3map2 gives a face textured `texture` as a .map names it: the shader
    // "textures/<texture>", letter case aside, without an extension; a texture with no shader
    // is q3map2's default, solid and opaque, and has none.
    std::uint32_t flagsOf(std::string_view texture) const;

    std::size_t shaderCount() const { return m_shaders.size(); }

private:
    friend class ShaderScriptParser;
    struct Shader {
        std::uint32_t flags = 0;
        std::string deprecatedFor; // q3map_deprecateShader: the shader used in its place
    };
    // The flags of a shader by its name in lower case, following deprecations as q3map2 does.
    std::uint32_t flagsOfShader(std::string name) const;

    std::unordered_map<std::string, Shader> m_shaders; // by lower-case name; the first defined
};

// Reads the shader scripts of a folder as q3map2 finds them in its game's scripts folder: the
// files its shaderlist.txt names (".shader" added where a name has no extension), else every
// "*.shader" file, in name order. A shader defined twice keeps its first definition.
// Throws LeakMarkError: "Cannot open folder %s", "Cannot open file %s", "Cannot read file %s",
// and for text that is not a shader script "Cannot read shader script %s at line %d".
ShaderScripts ReadShaderScripts(const std::string& folder);

// The "scripts" folder beside the folder that holds the map, where q3map2 finds a game's
// shader scripts for a map in the game's "maps" folder. Empty when there is no such folder.
std::string ShaderFolderBesideMap(const std::string& mapPath);

} // namespace voidpin
