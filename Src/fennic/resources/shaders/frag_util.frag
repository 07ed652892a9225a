#version 110
// Shared start of every built-in program's fragment stage: the light-0 model,
// two-sided shading with striped back faces, the symmetry band and the cut
// plane.

uniform int enable_mirror_plane;
uniform int draw_symmetry_plane;
uniform vec3 symm_plane_origin;
uniform mat3 symm_plane_rotate;
uniform int cut_plane_mode;
uniform vec4 cut_plane_eqn;

varying vec4 ambientGlobal;
varying vec3 eyeNormal;
varying vec4 worldPos;
varying vec4 diffuse0;
varying vec4 ambient0;
varying vec4 backDiffuse0;
varying vec3 lightDir0;
varying vec3 halfVector0;
varying float dist0;

float floorMod(float x, float y)
{
    return x - y * floor(x / y);
}

// 1 at edge0, falling smoothly to 0 at edge1.
float wyvillStep(float edge0, float edge1, float x)
{
    float t = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    float s = 1.0 - t * t;
    return s * s * s;
}

// Mode 1 discards what lies on the negative side of the plane, mode 2 makes
// it 10 percent opaque.
vec4 cutPlaneColor(int mode, vec4 plane, vec4 position, vec4 color)
{
    float f = dot(position.xyz, plane.xyz) - plane.w;
    if (f >= 0.0) {
        return color;
    }
    if (mode == 1) {
        discard;
    }
    if (mode == 2) {
        return vec4(color.rgb, 0.1);
    }
    return color;
}

vec4 symmetryBand(vec4 color, vec4 position, vec3 origin, mat3 rotation)
{
    vec3 q = rotation * (position.xyz - origin);
    color.rgb += 0.3 * wyvillStep(0.0, 0.01, abs(q.x));
    return color;
}

// Stripes make back faces stand out, also for colour-blind users.
vec4 backColor(vec4 backDiffuse, vec4 position)
{
    float s = position.x + position.y + position.z;
    float t = 0.75 + 0.25 * 0.5 * (1.0 + sin(100.0 * s));
    return vec4((1.0 - t) * vec3(1.0) + t * backDiffuse.rgb, 1.0);
}

float attenuation0(float d)
{
    return 1.0 / (gl_LightSource[0].constantAttenuation + gl_LightSource[0].linearAttenuation * d +
                  gl_LightSource[0].quadraticAttenuation * d * d);
}

vec4 standardLight(float d, vec3 N, vec3 L, vec3 H, vec4 diffuse, vec4 ambient, vec4 globalAmbient,
                   float specularFactor)
{
    vec4 color = globalAmbient;
    float nDotL = dot(N, L);
    if (nDotL <= 0.0) {
        return color;
    }
    float att = attenuation0(d);
    color += att * (diffuse * nDotL + ambient);
    if (specularFactor > 0.0) {
        color += specularFactor * att * gl_FrontMaterial.specular * gl_LightSource[0].specular *
                 pow(max(dot(N, H), 0.0), gl_FrontMaterial.shininess);
    }
    return color;
}

bool isFrontFace()
{
    return enable_mirror_plane == 1 ? !gl_FrontFacing : gl_FrontFacing;
}

// The normal facing the viewer and the diffuse colour of this side.
void twoSidedStart(out vec3 n, out vec4 diffuse, out bool front)
{
    front = isFrontFace();
    n = normalize(eyeNormal);
    diffuse = diffuse0;
    if (!front) {
        n = -n;
        diffuse = backColor(backDiffuse0, worldPos);
    }
}

vec4 lightWithSpecularOnFront(vec3 n, vec4 diffuse, bool front)
{
    return standardLight(dist0, n, normalize(lightDir0), normalize(halfVector0), diffuse, ambient0, ambientGlobal,
                         front ? 1.0 : 0.0);
}

// Vertices of an edit region carry u below -99999 and v exactly 0.
bool isMarked(vec2 texCoord)
{
    return texCoord.x < -99999.0 && texCoord.y == 0.0;
}

bool hasTexCoords(vec2 texCoord)
{
    return texCoord.x > -100.0 && texCoord.y > -100.0;
}
