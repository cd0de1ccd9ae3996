// A stand-in for 7-Zip that writes the arguments it was given, its own name
// first, to the file "argv.rec" in its current folder, each followed by a NUL.
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::FILE* out = std::fopen("argv.rec", "wb");
    if (!out)
        return 99;
    for (int i = 0; i < argc; ++i)
        std::fwrite(argv[i], 1, std::char_traits<char>::length(argv[i]) + 1, out);
    return std::fclose(out) == 0 ? 0 : 98;
}
