#pragma once

// OpenSSL reads a configuration file when it starts, from a folder fixed when it was built or
// named by the environment (OPENSSL_CONF), and loads any module that file names into the
// process. The programs need nothing from such a file, and on Windows its folder may be one that
// another user of the computer can create: every program calls this first in main, before
// anything uses OpenSSL, so no configuration is read for the rest of the process's life, even
// when a library (Connector/C, connecting) asks for it later.
void ReadNoOpensslConfiguration();
