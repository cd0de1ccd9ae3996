#pragma once
// Reads the version resource of an executable file and answers its string
// values by key. Construct it, call GetTranslation once, pass what it gave to
// the accessors, destroy it.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

// A failed read of a version resource; the message is the system's text for
// the error code.
class EVersionInfoError : public std::runtime_error {
public:
    EVersionInfoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class TAppVerInfo {
public:
    // Raises EVersionInfoError when the file has no version resource or cannot be read.
    explicit TAppVerInfo(const std::u16string& fileName);
    virtual ~TAppVerInfo();
    TAppVerInfo(const TAppVerInfo&) = delete;
    TAppVerInfo& operator=(const TAppVerInfo&) = delete;

    // The block's translation keys ("040904e4"), joined by commas.
    std::u16string GetTranslation() const;
    // The value of key in the string block named by translation; empty when absent.
    std::u16string GetStringValue(const std::u16string& translation, const std::u16string& key) const;

    std::u16string GetComments(const std::u16string& translation) const;
    std::u16string GetInternalName(const std::u16string& translation) const;
    std::u16string GetProductName(const std::u16string& translation) const;
    std::u16string GetCompanyName(const std::u16string& translation) const;
    std::u16string GetLegalCopyright(const std::u16string& translation) const;
    std::u16string GetProductVersion(const std::u16string& translation) const;
    std::u16string GetFileDescription(const std::u16string& translation) const;
    std::u16string GetLegalTrademarks(const std::u16string& translation) const;
    std::u16string GetPrivateBuild(const std::u16string& translation) const;
    std::u16string GetFileVersion(const std::u16string& translation) const;
    std::u16string GetOriginalFilename(const std::u16string& translation) const;
    std::u16string GetSpecialBuild(const std::u16string& translation) const;
    std::u16string GetAuthor(const std::u16string& translation) const;

    bool holdsBlock() const { return FVersionData != nullptr; }

private:
    // A value found at a path: its first byte, the length the block reports
    // for it, and how many bytes may be read from data on.
    struct Value {
        const unsigned char* data = nullptr;
        std::size_t reported = 0;
        std::size_t readable = 0;
    };
    bool queryValue(const std::u16string& path, Value& out) const;

    std::unique_ptr<unsigned char[]> FVersionData;
    std::size_t FVersionSize = 0;
};
