// Stands in for libFuzzer in ordinary builds: feeds a fuzz target each file of its kept corpus.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

int main (int argc, char** argv)
{
    if (argc != 2 || ! std::filesystem::is_directory (argv[1]) || std::filesystem::is_empty (argv[1]))
    {
        std::cerr << "Expected one argument: a folder with inputs in it\n";
        return 1;
    }

    for (const auto& entry : std::filesystem::directory_iterator (argv[1]))
    {
        std::cout << entry.path().filename().string() << std::endl;
        std::ifstream file (entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> input (std::istreambuf_iterator<char> (file), {});
        LLVMFuzzerTestOneInput (input.data(), input.size());
    }
}
