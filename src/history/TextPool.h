#pragma once
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvr {

// The texts of found events, each distinct text held once: a search over a
// year finds hundreds of thousands of rows but only a few hundred different
// names, actions and doors. Texts come in as the files' Windows-1252 bytes
// and are decoded once, when first seen.
class TextPool {
public:
    TextPool();

    // The index of the text with these bytes, added when new.
    uint32_t intern(std::string_view bytes);
    const QString &text(uint32_t index) const { return m_texts[index]; }
    size_t size() const { return m_texts.size(); }
    // Bytes held by the pool beyond its fixed size (for the memory figures).
    size_t approximateBytes() const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> m_index;
    std::vector<QString> m_texts;
};

} // namespace kvr
