// Writes N lines ("<i> ğüşıöç İ €😀 <i>"; default 100000) to standard output and standard error in
// chunks of 777 bytes, alternating between the two, so that lines and UTF-8 sequences are cut at
// arbitrary places.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    std::string all;
    all.reserve(size_t(n) * 40);
    for (int i = 0; i < n; ++i) {
        all += std::to_string(i);
        all += " \xC4\x9F\xC3\xBC\xC5\x9F\xC4\xB1\xC3\xB6\xC3\xA7 \xC4\xB0 \xE2\x82\xAC\xF0\x9F\x98\x80 ";
        all += std::to_string(i);
        all += (i % 3 == 0) ? "\r\n" : "\n";
    }
    size_t pos = 0;
    int fd = 1;
    while (pos < all.size()) {
        const size_t len = std::min<size_t>(777, all.size() - pos);
        size_t done = 0;
        while (done < len) {
            const ssize_t w = write(fd, all.data() + pos + done, len - done);
            if (w <= 0)
                return 1;
            done += size_t(w);
        }
        pos += len;
        fd = fd == 1 ? 2 : 1;
    }
    return 7;
}
