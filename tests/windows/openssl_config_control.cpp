// openssl-config-control [--no-config]: says whether the OpenSSL configuration was read, the way
// the programs' libcrypto reads it when asked to (as Connector/C asks when it connects). The
// planted configuration of openssl-config.sh allows only FIPS algorithms, of which there are
// none here: when it has been read, SHA-256 cannot be had. With --no-config the program first
// does what every program of Orvane does first in main.

#include "shared/NoOpensslConfig.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--no-config") == 0)
        ReadNoOpensslConfiguration();
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    std::puts(sha256 ? "configuration not read" : "configuration read");
    EVP_MD_free(sha256);
    return 0;
}
