-- The framework calls Lua, and our pages are a program. This hands a request to that program as
-- CGI, and its answer back to the framework.
local http = require "luci.http"
local nixio = require "nixio"

local PROGRAM = "/usr/lib/quelmar/qm-web"
local PIECE_BYTES = 8192
local VARIABLES = {
  "CONTENT_LENGTH", "CONTENT_TYPE", "HTTP_ACCEPT", "HTTP_HOST", "HTTP_ORIGIN", "HTTP_REFERER",
  "HTTP_SEC_FETCH_SITE", "PATH_INFO", "QUERY_STRING", "REQUEST_URI", "SCRIPT_NAME",
}

local function start(handler, ...)
  local language = require("luci.i18n").context.lang
  local its_input, input = nixio.pipe()
  local output, its_output = nixio.pipe()
  local pid = assert(nixio.fork())
  if pid == 0 then
    nixio.dup(its_input, nixio.stdin)
    nixio.dup(its_output, nixio.stdout)
    for _, pipe in ipairs { its_input, input, output, its_output } do pipe:close() end
    for _, name in ipairs(VARIABLES) do nixio.setenv(name, tostring(http.getenv(name) or "")) end
    nixio.setenv("QM_WEB_LANGUAGE", language or "en")
    nixio.setenv("QM_WEB_SESSION_TOKEN", require("luci.dispatcher").token or "")
    nixio.exec(PROGRAM, handler, ...)
    os.exit(127)
  end
  its_input:close()
  its_output:close()
  return pid, input, output
end

local function read_piece(output)
  local piece = output:read(PIECE_BYTES)
  return piece ~= "" and piece or nil
end

-- Gives the headers, and what has arrived of the body with them.
local function read_headers(output)
  local text = ""
  for piece in read_piece, output do
    text = text .. piece
    local headers, body = text:match("^(.-\r\n)\r\n(.*)$")
    if headers then return headers, body end
  end
  error(PROGRAM .. " gave no answer")
end

-- Tells whether the answer is a page, which belongs inside the theme.
local function pass_headers(headers)
  local is_themed = false
  for name, value in headers:gmatch("([^:]+): (.-)\r\n") do
    if name == "X-Themed" then
      is_themed = true
    elseif name == "Status" then
      http.status(tonumber(value:sub(1, 3)), value:sub(5))
    else
      http.header(name, value)
    end
  end
  return is_themed
end

local function serve(handler, ...)
  local pid, input, output = start(handler, ...)
  for piece in http.source() do input:write(piece) end
  input:close()

  local headers, body = read_headers(output)
  local is_themed = pass_headers(headers)
  if is_themed then require("luci.template").render("header") end
  http.write(body)
  for piece in read_piece, output do http.write(piece) end
  if is_themed then require("luci.template").render("footer") end
  output:close()
  nixio.waitpid(pid)
end

-- A page module with a function for each of the program's handlers that it names.
local function page_module(handlers)
  local functions = {}
  for _, handler in ipairs(handlers) do
    functions[handler] = function(...) serve(handler, ...) end
  end
  return functions
end

return { page_module = page_module }
