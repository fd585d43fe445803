// The position library's types, which no plugin of ours uses; found only through its own folder.
#pragma once
