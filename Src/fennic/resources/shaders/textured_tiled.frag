// Textured, tiled: a procedural arrow along the texture's u axis, from 0 to
// max_x_length, drawn over strips whose v runs from 0 to 1. Fragments outside
// the arrow are discarded. No cut plane.

uniform float max_x_length;
uniform float stamp_radius;
uniform float computed_radius;
uniform int enable_texture;
uniform sampler2D texImage;

varying vec2 texCoord;

vec4 arrowColor(float u, float v, float len)
{
    float lineWidth = 0.25;
    float headWidth = 2.0 * lineWidth;
    float headStart = len - headWidth;
    vec4 background = vec4(1.0, 1.0, 1.0, 0.0);
    float s = abs(sin(u / len * 100.0));
    vec4 foreground = v > 0.5 ? vec4(0.9 - 1.5 * abs(v - 0.5), s, 0.0, 1.0)
                              : vec4(s, 0.0, 1.0 - 2.0 * abs(v - 0.5), 1.0);
    if (u < -lineWidth) {
        return background;
    }
    if (u < 0.0) {  // rounded start cap
        return u * u + (0.5 - v) * (0.5 - v) < lineWidth * lineWidth ? foreground : background;
    }
    if (u < headStart) {  // body
        return abs(v - 0.5) <= lineWidth ? foreground : background;
    }
    if (u < len) {  // head
        if (abs(v - 0.5) > headWidth) {
            return background;
        }
        float t = (u - headStart) / (len - headStart);
        return abs(0.5 - v) / headWidth <= 1.0 - t ? foreground : background;
    }
    return background;
}

void main()
{
    float u = texCoord.x;
    float v = texCoord.y;
    if (diffuse0.a == 0.0 || u < 0.0 || u > max_x_length) {
        discard;
    }
    vec4 arrow = arrowColor(u, v, max_x_length);
    if (arrow.a == 0.0) {
        discard;
    }
    bool front = isFrontFace();
    vec3 n = normalize(eyeNormal);
    vec4 base = arrow;
    if (!front) {
        n = -n;
        base = backDiffuse0;
    }
    vec3 L = normalize(lightDir0);
    vec3 H = normalize(halfVector0);
    float att = attenuation0(dist0);
    vec4 color = ambientGlobal;
    float nDotL = dot(n, L);
    if (nDotL > 0.0) {
        color += att * (base * nDotL + ambient0);
    }
    color += att * gl_FrontMaterial.specular * gl_LightSource[0].specular *
             pow(max(dot(n, H), 0.0), gl_FrontMaterial.shininess);
    if (draw_symmetry_plane == 1) {
        color.rgb += 0.3 * wyvillStep(0.0, 0.01, abs(worldPos.x));
    }
    color.a = arrow.a;
    gl_FragColor = color;
}
