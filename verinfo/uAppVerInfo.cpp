#include "verinfo/uAppVerInfo.h"

#include <algorithm>
#include <cstdio>

TAppVerInfo::~TAppVerInfo() = default;

std::u16string TAppVerInfo::GetTranslation() const
{
    if (!FVersionData)
        return {};
    Value v;
    if (!queryValue(u"\\VarFileInfo\\Translation", v))
        v.reported = 0;
    const std::size_t bytes = std::min(v.reported, v.readable);
    std::u16string keys;
    for (std::size_t i = 0; i < bytes / 4; ++i) {
        const unsigned char* e = v.data + 4 * i;
        char key[9];
        std::snprintf(key, sizeof key, "%04x%04x", unsigned(e[0] | e[1] << 8), unsigned(e[2] | e[3] << 8));
        if (!keys.empty())
            keys += u',';
        keys.append(key, key + 8);
    }
    return keys;
}

std::u16string TAppVerInfo::GetStringValue(const std::u16string& translation, const std::u16string& key) const
{
    if (!FVersionData)
        return {};
    Value v;
    if (!queryValue(u"\\StringFileInfo\\" + translation + u"\\" + key, v))
        return {};
    // The text ends at its first NUL; it is never read past its node.
    std::u16string text;
    for (std::size_t i = 0; i + 1 < v.readable; i += 2) {
        const char16_t c = char16_t(v.data[i] | v.data[i + 1] << 8);
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

std::u16string TAppVerInfo::GetComments(const std::u16string& translation) const
{
    return GetStringValue(translation, u"Comments");
}

std::u16string TAppVerInfo::GetInternalName(const std::u16string& translation) const
{
    return GetStringValue(translation, u"InternalName");
}

std::u16string TAppVerInfo::GetProductName(const std::u16string& translation) const
{
    return GetStringValue(translation, u"ProductName");
}

std::u16string TAppVerInfo::GetCompanyName(const std::u16string& translation) const
{
    return GetStringValue(translation, u"CompanyName");
}

std::u16string TAppVerInfo::GetLegalCopyright(const std::u16string& translation) const
{
    return GetStringValue(translation, u"LegalCopyright");
}

std::u16string TAppVerInfo::GetProductVersion(const std::u16string& translation) const
{
    return GetStringValue(translation, u"ProductVersion");
}

std::u16string TAppVerInfo::GetFileDescription(const std::u16string& translation) const
{
    return GetStringValue(translation, u"FileDescription");
}

std::u16string TAppVerInfo::GetLegalTrademarks(const std::u16string& translation) const
{
    return GetStringValue(translation, u"LegalTrademarks");
}

std::u16string TAppVerInfo::GetPrivateBuild(const std::u16string& translation) const
{
    return GetStringValue(translation, u"PrivateBuild");
}

std::u16string TAppVerInfo::GetFileVersion(const std::u16string& translation) const
{
    return GetStringValue(translation, u"FileVersion");
}

std::u16string TAppVerInfo::GetOriginalFilename(const std::u16string& translation) const
{
    return GetStringValue(translation, u"OriginalFilename");
}

std::u16string TAppVerInfo::GetSpecialBuild(const std::u16string& translation) const
{
    return GetStringValue(translation, u"SpecialBuild");
}

std::u16string TAppVerInfo::GetAuthor(const std::u16string& translation) const
{
    return GetStringValue(translation, u"Author");
}
