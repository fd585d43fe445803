-- Files, programs and text, for the framework's other modules.
local M = {}

local ENTITIES = { ["&"] = "&amp;", ["<"] = "&lt;", [">"] = "&gt;", ['"'] = "&quot;", ["'"] = "&#39;" }

function M.escape(text) return (text:gsub("[&<>\"']", ENTITIES)) end

-- Nothing when the file cannot be read.
function M.read_file(path, size)
  local file = io.open(path, "rb")
  if not file then return nil end
  local content = file:read(size or "*a")
  file:close()
  return content
end

function M.glob(pattern) return require("posix.glob").glob(pattern) or {} end

-- The command line must be a fixed text.
function M.output_of(command)
  local pipe = assert(io.popen(command))
  local output = pipe:read("*a")
  pipe:close()
  return output
end

return M
