-- Run by ardour7-lua (the Lua 5.3 Ardour's GUI runs) from the by-hand checks
-- of Ardour's window (ardour-gui.sh):
--
--   ardour7-lua make-action-hook.lua HOOK_SOURCE NAME OUT
--
-- Writes to OUT the state Ardour 7.3's Script Manager saves for an Action Hook
-- (Edit > Lua Scripts > Script Manager > Action Hooks), before base64: the
-- script's source, its name, its arguments and the bytecode of its factory()
-- function (which Ardour calls, when it loads the hook, for the callback),
-- each written with %q. The shell script puts it,
-- base64-encoded, in a <LuaCallback> of the private config's ui_scripts.
local source_path, name, out_path = arg[1], arg[2], arg[3]
assert(source_path and name and out_path, "usage: ardour7-lua make-action-hook.lua HOOK_SOURCE NAME OUT")
local f = assert(io.open(source_path))
local source = f:read("a")
f:close()
local env = setmetatable({ ardour = function() end }, { __index = _G })
assert(load(source, "=hook", "t", env))()
assert(type(env.factory) == "function" and type(env.factory({})) == "function",
    "the hook's factory() returns no function")
local state = string.format('s = {} s["s"] = %q  s["n"] = %q  s["a"] = {}   s["f"] = %q ',
    source, name, string.dump(env.factory, true))
local out = assert(io.open(out_path, "wb"))
out:write(state)
out:close()
print("@@ hook " .. #state)
