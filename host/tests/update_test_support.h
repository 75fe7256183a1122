// Helpers for the updater's tests: temporary folders, keys and signatures made
// by the minisign program and by libsodium in minisign's own file formats.
#pragma once

#include <fcntl.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace update_test {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so bytes come back unchanged; nothing throws if the file
// can't be opened.
inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_bytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Makes a fresh, uniquely named folder under the system temp folder and deletes it with everything
// inside when the object is destroyed.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kernwell-update-XXXXXX").string();
    // `mkdtemp` overwrites the trailing XXXXXX in the buffer it is given, so it needs the string's
    // writable data; on success that buffer holds the created folder's name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path, ec);
  }
};

/// Runs a program with arguments (no shell); true when it exits with 0.
inline bool run(const std::vector<std::string>& args) {
  // In the child (pid 0) the program replaces the process; the parent only waits for it.
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    // `execv` does not search PATH, so `args[0]` must be a path to the program; the strings stay
    // alive because `args` outlives the call.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child's standard output and error go to /dev/null so the program's messages stay out of
    // the test log.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // A child killed by a signal fails WIFEXITED, and a failed exec exits with 127, so both read as
  // false.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `sodium_base64_encoded_len` counts a terminating NUL, which the resize drops; for example 3
// bytes give 4 characters plus NUL, trimmed to 4.
inline std::string base64(const uint8_t* data, size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}
inline std::string base64(const std::string& s) { return base64(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

/// A key pair made by the minisign program, with no password.
struct MinisignKey {
  fs::path pub, sec;
  // `-W` makes the key without a password, and `-f` lets a key pair already at these paths be
  // replaced.
  MinisignKey(const fs::path& folder, const std::string& name) : pub(folder / (name + ".pub")), sec(folder / (name + ".key")) {
    if (!run({MINISIGN_PROGRAM, "-G", "-f", "-W", "-p", pub.string(), "-s", sec.string()}))
      throw std::runtime_error("minisign -G failed");
  }
  std::string public_file() const { return read_text(pub); }
  /// Signs a file; returns the signature file's text.
  std::string sign(const fs::path& file, const std::string& trusted, bool legacy = false) const {
    // The signature file sits next to the signed file with ".minisig" appended, replacing any
    // earlier one.
    fs::path sig = file.string() + ".minisig";
    std::vector<std::string> args = {MINISIGN_PROGRAM, "-S", "-s", sec.string(), "-m", file.string(), "-x", sig.string()};
    // With an empty `trusted`, no `-t` is passed and minisign writes its own trusted comment.
    if (!trusted.empty()) args.insert(args.end(), {"-t", trusted});
    if (legacy) args.push_back("-l");
    if (!run(args)) throw std::runtime_error("minisign -S failed");
    return read_text(sig);
  }
  // `-q` keeps minisign quiet; only its exit status decides the result.
  bool verify(const fs::path& file, const fs::path& sig) const {
    return run({MINISIGN_PROGRAM, "-V", "-q", "-p", pub.string(), "-m", file.string(), "-x", sig.string()});
  }
};

/// A key pair made with libsodium, writing minisign's formats itself.
struct SodiumKey {
  // The key id is 8 random bytes, and the key sizes are those of libsodium's Ed25519 signing keys.
  std::array<uint8_t, 8> id{};
  std::array<uint8_t, 32> pk{};
  std::array<uint8_t, 64> sk{};
  SodiumKey() {
    // `sodium_init` returns 1 when libsodium is already set up, so only a negative result is a
    // failure and many keys can be made in one test run.
    if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
    crypto_sign_keypair(pk.data(), sk.data());
    randombytes_buf(id.data(), id.size());
  }
  std::string key_line() const {
    // The "Ed" tag, the 8-byte id and the 32-byte public key make 42 bytes, which encode to 56
    // base64 characters.
    std::vector<uint8_t> raw = {'E', 'd'};
    raw.insert(raw.end(), id.begin(), id.end());
    raw.insert(raw.end(), pk.begin(), pk.end());
    return base64(raw.data(), raw.size());
  }
  std::string public_file() const { return "untrusted comment: minisign public key\n" + key_line() + "\n"; }
  // With `prehashed`, the 64-byte generic hash of the bytes is signed and the line is tagged "ED";
  // otherwise the raw bytes are signed and the tag is "Ed".
  std::string sign(const std::vector<uint8_t>& bytes, const std::string& trusted, bool prehashed = true) const {
    std::array<uint8_t, 64> hash;
    const uint8_t* message = bytes.data();
    size_t size = bytes.size();
    if (prehashed) {
      crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
      message = hash.data();
      size = hash.size();
    }
    std::array<uint8_t, 64> sig;
    crypto_sign_detached(sig.data(), nullptr, message, size, sk.data());
    // Tag, id and signature make a 74-byte signature line.
    std::vector<uint8_t> line = {'E', static_cast<uint8_t>(prehashed ? 'D' : 'd')};
    line.insert(line.end(), id.begin(), id.end());
    line.insert(line.end(), sig.begin(), sig.end());
    // The second signature covers the 64-byte file signature followed by the trusted comment text,
    // tying that comment to this signature.
    std::vector<uint8_t> global_message(sig.begin(), sig.end());
    global_message.insert(global_message.end(), trusted.begin(), trusted.end());
    std::array<uint8_t, 64> global;
    crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(), sk.data());
    // Four lines: untrusted comment, signature line, trusted comment, and the second signature.
    return "untrusted comment: signature from a test key\n" + base64(line.data(), line.size()) +
           "\ntrusted comment: " + trusted + "\n" + base64(global.data(), global.size()) + "\n";
  }
};

}  // namespace update_test
