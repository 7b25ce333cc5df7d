// Build tool: packs the files of a folder into a zip archive, as an xlsx file is packed. The
// workbook's parts are kept in the repository as text; this makes the file the program ships.
//
//     zip_folder OUTPUT FOLDER
//
// "[Content_Types].xml" goes first and every other file follows in name order, each deflated
// and dated 1 January 2000, so the same folder always gives the same bytes.

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path output = argv[1];
    const fs::path folder = argv[2];

    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool aFirst = a == "[Content_Types].xml", bFirst = b == "[Content_Types].xml";
        return aFirst != bFirst ? aFirst : a < b;
    });

    int error = 0;
    zip_t* zip = zip_open(output.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        std::fprintf(stderr, "zip_folder: cannot create %s (libzip error %d)\n", output.string().c_str(), error);
        return 1;
    }
    std::tm day{};
    day.tm_year = 100;
    day.tm_mon = 0;
    day.tm_mday = 1;
    day.tm_hour = 12;
    const time_t fixed = std::mktime(&day);
    for (const std::string& name : names) {
        zip_source_t* source = zip_source_file(zip, (folder / name).string().c_str(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0
            || zip_file_set_mtime(zip, zip_uint64_t(index), fixed, 0) != 0) {
            std::fprintf(stderr, "zip_folder: cannot add %s: %s\n", name.c_str(), zip_strerror(zip));
            if (source && index < 0)
                zip_source_free(source);
            zip_discard(zip);
            return 1;
        }
    }
    if (zip_close(zip) != 0) {
        std::fprintf(stderr, "zip_folder: cannot write %s: %s\n", output.string().c_str(), zip_strerror(zip));
        zip_discard(zip);
        return 1;
    }
    return 0;
}
