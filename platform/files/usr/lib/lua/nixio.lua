-- The framework's system calls, as far as its modules use them.
local unistd = require "posix.unistd"

local File = {}
File.__index = File

local function file(descriptor) return setmetatable({ descriptor = descriptor }, File) end

function File:read(size) return unistd.read(self.descriptor, size) end
function File:write(bytes) return unistd.write(self.descriptor, bytes) end
function File:close() return unistd.close(self.descriptor) end

return {
  stdin = file(0),
  stdout = file(1),
  fork = unistd.fork,
  setenv = require("posix.stdlib").setenv,
  waitpid = require("posix.sys.wait").wait,
  exec = function(program, ...) return unistd.exec(program, { ... }) end,
  dup = function(old, new) return unistd.dup2(old.descriptor, new.descriptor) end,
  pipe = function()
    local reading, writing = assert(unistd.pipe())
    return file(reading), file(writing)
  end,
}
