// UV checker: a black and (1, u, v) checkerboard of 0.05 squares in texture
// space; surfaces without texture coordinates are tinted red.

uniform int enable_texture;
uniform int enable_modulo_wrap_x;
uniform float modulo_wrap_x_value;

varying vec2 texCoord;

// Remainder with the sign of x, as C's fmod.
float truncatedMod(float x, float y)
{
    float q = x / y;
    q = q < 0.0 ? ceil(q) : floor(q);
    return x - y * q;
}

void main()
{
    vec3 n;
    vec4 diffuse;
    bool front;
    twoSidedStart(n, diffuse, front);
    if (enable_texture == 1) {
        vec2 uv = texCoord;
        if (hasTexCoords(uv)) {
            if (enable_modulo_wrap_x == 1 && (uv.x > modulo_wrap_x_value || uv.x < 0.0)) {
                uv = vec2(0.0, 0.0);
            }
            float squareSize = 0.05;
            float a = truncatedMod(uv.x, squareSize) / squareSize;
            float b = truncatedMod(uv.y + squareSize, squareSize) / squareSize;
            bool black = (a > 0.5 && b > 0.5) || (a < 0.5 && b < 0.5);
            diffuse = black ? vec4(0.0, 0.0, 0.0, diffuse.a) : vec4(1.0, uv.x, uv.y, diffuse.a);
        } else {
            diffuse.r = min(diffuse.r + 0.2, 1.0);
        }
    }
    vec4 color = lightWithSpecularOnFront(n, diffuse, front);
    gl_FragColor = cutPlaneColor(cut_plane_mode, cut_plane_eqn, worldPos, color);
}
