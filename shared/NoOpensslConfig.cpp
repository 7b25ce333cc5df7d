#include "NoOpensslConfig.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>

void ReadNoOpensslConfiguration()
{
    // The first initialisation decides: a later request to load the configuration finds the
    // step done and reads nothing.
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) != 1) {
        std::fputs("OpenSSL could not be initialised\n", stderr);
        std::exit(1);
    }
}
