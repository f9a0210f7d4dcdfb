#pragma once

#include <sys/stat.h>

namespace urna::test {

// Sets the umask for one test and gives the old one back.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(umask(mask)) {}
    ~UmaskScope() { umask(m_old); }

private:
    mode_t m_old;
};

}  // namespace urna::test
