#pragma once
// The new archive of a layout, made in memory from the old archive's bytes
// and the replacement's stored data.
#include <string>
#include <vector>

#include "zip/ZipArchive.h"

namespace zrml::zip {

inline std::string assemble(const std::string& old, const std::vector<Piece>& pieces, const std::string& data)
{
    std::string out;
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Kind::Copy)
            out.append(old, std::size_t(p.offset), std::size_t(p.size));
        else
            out += p.kind == Piece::Kind::Bytes ? p.bytes : data;
    }
    return out;
}

} // namespace zrml::zip
