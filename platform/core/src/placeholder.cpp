// Keeps the library non-empty until its first module lands.
namespace kv { int kPlatformCoreLinked = 1; }
