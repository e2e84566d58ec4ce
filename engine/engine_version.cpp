// Keeps the engine library non-empty until its first area lands.
namespace vx { int kEngineLinked = 1; }
