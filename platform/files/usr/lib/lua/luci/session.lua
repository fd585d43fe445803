-- The login. A session is a file that is named like its cookie, and lives while it is used. It
-- holds the session's token, which the pages put into every request that changes something, and
-- the time of its last use.
local http = require "luci.http"
local util = require "luci.util"

local M = {}

local SESSIONS_DIR = "/var/run/web-sessions"
local IDLE_LIMIT_SECONDS = 3600

local function read_session(path)
  local token, last_used = (util.read_file(path) or ""):match("^(%x+)\n(%d+)")
  return token, tonumber(last_used)
end

local function is_fresh(path)
  local _, last_used = read_session(path)
  return last_used ~= nil and math.abs(os.time() - last_used) < IDLE_LIMIT_SECONDS
end

local function refresh(path, token)
  -- A request beside this one must never find the file empty.
  local file = assert(io.open(path, "r+") or io.open(path, "w"))
  file:write(("%s\n%d\n"):format(token, os.time()))
  file:close()
end

local function random_hex()
  return ("%02x"):rep(16):format(util.read_file("/dev/urandom", 16):byte(1, 16))
end

local function session_path()
  local id = ("; " .. (http.getenv("HTTP_COOKIE") or "")):match("; sysauth=(%x+)")
  return id and SESSIONS_DIR .. "/" .. id
end

local function set_cookie(value)
  -- Only the browser knows whether its own end is encrypted: the lab forwards plain HTTP.
  local secure = (http.getenv("HTTP_ORIGIN") or ""):find("^https:") and "; Secure" or ""
  http.header("Set-Cookie", ("sysauth=%s; Path=%s; HttpOnly; SameSite=Strict%s"):format(
    value, http.getenv("SCRIPT_NAME"), secure))
end

local function is_root_password(password)
  local hash = ("\n" .. (util.read_file("/etc/shadow") or "")):match("\nroot:([^:]*)")
  if hash == "" then return password == "" end
  return hash ~= nil and require("posix.unistd").crypt(password, hash) == hash
end

-- The token of a valid session, which this use keeps alive; nothing without one.
function M.token()
  local path = session_path()
  if not (path and is_fresh(path)) then return nil end
  local token = read_session(path)
  refresh(path, token)
  return token
end

function M.log_in(user, password)
  if user ~= "root" or not password or not is_root_password(password) then return false end
  require("posix.sys.stat").mkdir(SESSIONS_DIR, tonumber("700", 8))
  for _, path in ipairs(util.glob(SESSIONS_DIR .. "/*")) do
    if not is_fresh(path) then os.remove(path) end
  end
  local id = random_hex()
  refresh(SESSIONS_DIR .. "/" .. id, random_hex())
  set_cookie(id)
  return true
end

function M.log_out()
  os.remove(session_path())
  set_cookie("; Max-Age=0")
end

return M
