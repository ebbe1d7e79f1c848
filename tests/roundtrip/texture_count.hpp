#pragma once
// SDL textures made by this program and not yet destroyed; of them, those made as render targets.
long long live_sdl_textures();
long long live_sdl_target_textures();
